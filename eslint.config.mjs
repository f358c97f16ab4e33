// SPDX-License-Identifier: MIT
// One linter for the pages and their tests: the recommended rules, each file with the globals
// of where it runs.
import js from "@eslint/js";
import globals from "globals";

export default [
  js.configs.recommended,
  { files: ["src/**/*.js"], languageOptions: { sourceType: "module", globals: globals.browser } },
  // Page tests run in Node and hand functions to the page, which run there.
  {
    files: ["tests/pages/**/*.js", "tests/pages/**/*.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node, ...globals.browser } },
  },
  // Injected into the page as a plain script.
  { files: ["tests/pages/fake-bridge.js"], languageOptions: { sourceType: "script" } },
  { files: ["tests/e2e/**/*.mjs", "scripts/**/*.mjs"], languageOptions: { globals: globals.node } },
];
