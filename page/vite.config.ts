import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import type { OutputChunk } from "rolldown";
import type { Plugin } from "vite";
import { defineConfig } from "vitest/config";
import { svelte } from "@sveltejs/vite-plugin-svelte";

// The document's inline scripts and style attributes as digest source expressions, one
// "script 'sha256-...'" or "style-attribute 'sha256-...'" line each.
function inlineSources(document: string): string {
  const digest = (text: string) => `'sha256-${createHash("sha256").update(text).digest("base64")}'`;
  const lines = [
    ...[...document.matchAll(/<script>([\s\S]*?)<\/script>/g)].map((m) => `script ${digest(m[1])}`),
    ...[...document.matchAll(/\sstyle="([^"]*)"/g)].map((m) => `style-attribute ${digest(m[1])}`),
  ];
  return lines.join("\n") + "\n";
}

// index.html is a template: the build fills in the preloads and style sheets of the entry
// and the boot script. The page renders into the element that holds the boot script, so
// that is a classic script (only it can see its own parent) that imports the entry.
function pageDocument(template: string): Plugin {
  return {
    name: "tz-page-document",
    apply: "build",
    enforce: "post",
    generateBundle(_options, bundle) {
      const entry = Object.values(bundle).find(
        (file): file is OutputChunk => file.type === "chunk" && file.isEntry,
      );
      if (!entry) this.error("the page build has no entry module");
      const modules: string[] = [];
      const styles = new Set<string>();
      const visit = (fileName: string) => {
        const chunk = bundle[fileName];
        if (modules.includes(fileName) || chunk?.type !== "chunk") return;
        modules.push(fileName);
        chunk.viteMetadata?.importedCss.forEach((css) => styles.add(css));
        chunk.imports.forEach(visit);
      };
      visit(entry.fileName);
      const head = [
        ...modules.map((file) => `<link rel="modulepreload" href="/${file}">`),
        ...[...styles].map((file) => `<link rel="stylesheet" href="/${file}">`),
      ].join("\n    ");
      const boot =
        "<script>{const target=document.currentScript.parentElement;" +
        `import(${JSON.stringify("/" + entry.fileName)}).then((page)=>page.start(target))}</script>`;
      for (const slot of ["%page.head%", "%page.boot%"]) {
        if (!template.includes(slot)) this.error(`index.html lacks ${slot}`);
      }
      const source = template.replace("%page.head%", head).replace("%page.boot%", boot);
      this.emitFile({ type: "asset", fileName: "index.html", source });
      // The host's content security policy admits the document's inline parts by digest
      // only; the bundle generator reads them from this hidden file, which is not served.
      this.emitFile({ type: "asset", fileName: ".inline-sources", source: inlineSources(source) });
    },
  };
}

// Each component's style scope is a class on every element it styles: "s-" and the last three
// characters of the style sheet's hash (its leading one is often "1") tell the page's few
// components apart. A clash stops the build.
function shortScopes(): (input: { hash: (text: string) => string; css: string }) => string {
  const sheets = new Map<string, string>();
  return ({ hash, css }) => {
    const scope = `s-${hash(css).slice(-3)}`;
    const sheet = sheets.get(scope);
    if (sheet !== undefined && sheet !== css) throw new Error(`two style sheets share the scope ${scope}`);
    sheets.set(scope, css);
    return scope;
  };
}

const pageDir = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  root: pageDir,
  base: "/",
  publicDir: "static",
  plugins: [
    // Runes everywhere, so no component pulls in the legacy runtime; no version marker on
    // the global scope, nothing reads it.
    svelte({ compilerOptions: { runes: true, discloseVersion: false, cssHash: shortScopes() } }),
    pageDocument(readFileSync(`${pageDir}index.html`, "utf8")),
  ],
  build: {
    // each CMake tree passes its own folder (--outDir); a bare `npm run build` writes dist/
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "_app/immutable",
    modulePreload: { polyfill: false },
    // keep the -webkit- duplicates the style sheets give, e.g. -webkit-appearance
    cssTarget: "safari14",
    rollupOptions: {
      input: { start: `${pageDir}src/main.ts` },
      // index.html's boot script calls the entry's `start`
      preserveEntrySignatures: "exports-only",
      output: {
        entryFileNames: "_app/immutable/entry/[name].[hash].js",
        chunkFileNames: "_app/immutable/chunks/[name].[hash].js",
        assetFileNames: "_app/immutable/assets/[name].[hash][extname]",
      },
    },
  },
  // tests mount components in a simulated DOM: they need Svelte's browser runtime
  resolve: process.env.VITEST ? { conditions: ["browser"] } : undefined,
  test: {
    include: ["tests/**/*.test.ts"],
  },
});
