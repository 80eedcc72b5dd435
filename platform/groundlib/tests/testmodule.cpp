// A module for the loader tests: one exported entry point.
extern "C" int QNTestModuleAnswer() { return 42; }
