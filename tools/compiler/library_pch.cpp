// Carries a precompiled header of the libraries; nothing to compile of its own.
