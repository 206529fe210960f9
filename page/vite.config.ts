import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import { svelte } from "@sveltejs/vite-plugin-svelte";

// The host serves build/ from its asset bundle; everything with a content hash lives
// under _app/immutable/ and the build stamps itself in _app/version.json.
function versionRecord(): Plugin {
  return {
    name: "tz-version-record",
    apply: "build",
    generateBundle() {
      this.emitFile({
        type: "asset",
        fileName: "_app/version.json",
        source: JSON.stringify({ version: String(Date.now()) }),
      });
    },
  };
}

export default defineConfig({
  root: fileURLToPath(new URL(".", import.meta.url)),
  base: "/",
  publicDir: "static",
  plugins: [svelte(), versionRecord()],
  build: {
    outDir: "../build",
    emptyOutDir: true,
    assetsDir: "_app/immutable",
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: {
        entryFileNames: "_app/immutable/entry/[name].[hash].js",
        chunkFileNames: "_app/immutable/chunks/[name].[hash].js",
        assetFileNames: "_app/immutable/assets/[name].[hash][extname]",
      },
    },
  },
  test: {
    include: ["tests/**/*.test.ts"],
  },
});
