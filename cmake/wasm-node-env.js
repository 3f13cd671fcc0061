// Runs before a test program's main under Node: the program sees Node's
// environment through getenv, and its .wasm file is read from disk (Node's
// own fetch takes no file paths).
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  if (typeof ENV !== 'undefined') Object.assign(ENV, process.env);
}]);
Module['wasmBinary'] = require('fs').readFileSync(__filename.replace(/\.js$/, '.wasm'));
