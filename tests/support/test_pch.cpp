// Carries the shared precompiled header of the test programs; nothing to compile of its own.
