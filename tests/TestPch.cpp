// Nothing of its own: the target that holds it precompiles the headers the
// test programs reuse (tests/CMakeLists.txt).
