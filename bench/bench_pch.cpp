// Carries the benchmarks' precompiled header; nothing to compile of its own.
