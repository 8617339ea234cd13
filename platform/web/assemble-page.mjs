// Puts the page together as one file: the shell (page.html) with the program's JavaScript and
// WebAssembly gzipped inside it as base64, which the page inflates with the browser's own
// DecompressionStream before the program starts. Compressed, the page holds the whole show in
// about a third of the plain single-file build's bytes, and it still opens from file://.
//   node assemble-page.mjs SHELL.html PROGRAM.js PROGRAM.wasm OUT.html
import { readFileSync, renameSync, writeFileSync } from "node:fs";
import { gzipSync } from "node:zlib";

const [shell, program, wasm, out] = process.argv.slice(2);
const packed = (file) => gzipSync(readFileSync(file), { level: 9 }).toString("base64");
const loader = `<script>
// The program, gzipped: inflated, the WebAssembly goes to the program, which then runs.
(function() {
  function inflate(text) {
    var bytes = Uint8Array.from(atob(text), function(c) { return c.charCodeAt(0); });
    return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
  }
  Promise.all([inflate("${packed(wasm)}"), inflate("${packed(program)}")]).then(function(parts) {
    Module.wasmBinary = new Uint8Array(parts[0]);
    var script = document.createElement("script");
    script.textContent = new TextDecoder().decode(parts[1]);
    document.body.appendChild(script);
  });
})();
</script>`;
const text = readFileSync(shell, "utf8");
const marker = "{{{ SCRIPT }}}";
if (!text.includes(marker)) throw new Error(`${shell}: no ${marker}`);
// Whole or not at all: a build that stops half-way leaves no page.
writeFileSync(out + ".part", text.replace(marker, () => loader));
renameSync(out + ".part", out);
