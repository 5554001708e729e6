// Prepended to every program linked for node: getenv() in the program sees
// the variables of the node process, as a native program would.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof ENV !== 'undefined' && typeof process !== 'undefined') {
    Object.assign(ENV, process.env);
  }
});
