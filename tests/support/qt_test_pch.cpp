// Carries the widget tests' precompiled header; nothing to compile of its own.
