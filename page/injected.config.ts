// The scripts the host adds to every document before the page's own (src/injected/): each
// built on its own as one classic, minified script with nothing exported. The host embeds
// them as they are; it puts the bridge in a block that declares the request key and the
// web view's transport. Each CMake tree names its own folder (TZ_PAGE_SCRIPTS_DIR).
import { defineConfig, type RolldownOptions } from "rolldown";

const outDir = process.env.TZ_PAGE_SCRIPTS_DIR ?? "dist-injected";

export default defineConfig(
  ["bridge", "link-click", "drag-region"].map((name): RolldownOptions => ({
    input: `src/injected/${name}.ts`,
    platform: "browser",
    output: {
      file: `${outDir}/${name}.js`,
      format: "iife",
      intro: '"use strict";',
      minify: true,
      comments: false,
    },
  })),
);
