// A shared object that loads but is not the module: it has no entry.
extern "C" __attribute__((visibility("default"))) int tallywick_something_else() {
  return 0;
}
