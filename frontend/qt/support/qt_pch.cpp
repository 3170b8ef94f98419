// Carries the widget code's precompiled header; nothing to compile of its own.
