// Lint of the pages' TypeScript: the recommended and type-checked rules, on top of the
// strict compiler settings in tsconfig.json.
import process from "node:process";
import { URL, fileURLToPath } from "node:url";
import js from "@eslint/js";
import tseslint from "typescript-eslint";

// Node 18 has no import.meta.dirname.
const here = fileURLToPath(new URL(".", import.meta.url));
// A build folder's own tsconfig.json (CMake writes it into web-types/) finds that
// build's generated types; without it, tsconfig.json here finds the default build's.
const buildProject = process.env["ZENIP_WEB_TSCONFIG"];
const project = buildProject
  ? { project: [buildProject] }
  : { projectService: { allowDefaultProject: ["vite.config.ts", "eslint.config.js"] } };

export default tseslint.config(
  { ignores: ["node_modules/**", "dist/**"] },
  js.configs.recommended,
  ...tseslint.configs.strictTypeChecked,
  {
    languageOptions: {
      parserOptions: { ...project, tsconfigRootDir: here },
    },
    rules: {
      "@typescript-eslint/restrict-template-expressions": ["error", { allowNumber: true }],
      "@typescript-eslint/no-confusing-void-expression": ["error", { ignoreArrowShorthand: true }],
      "no-restricted-syntax": [
        "error",
        {
          selector: "AssignmentExpression[left.property.name=/^(innerHTML|outerHTML)$/]:not([right.type='MemberExpression'][right.object.name='block'][right.property.name='html'])",
          message: "Only the server's sanitized block HTML goes in as markup; build everything else from text.",
        },
        {
          selector: "CallExpression[callee.property.name=/^(insertAdjacentHTML|write|writeln)$/]",
          message: "Only the server's sanitized block HTML goes in as markup; build everything else from text.",
        },
      ],
    },
  },
  // The build's own configuration and the unit tests (test/) run in Node, whose types
  // the pages do not load.
  { files: ["eslint.config.js", "vite.config.ts", "test/**/*.mjs"], ...tseslint.configs.disableTypeChecked },
);
