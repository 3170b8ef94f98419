#pragma once
// Counts one level of nesting for as long as it lives, on every way out.

class NestingGuard {
public:
    explicit NestingGuard(int& level) : level(level) { ++level; }
    ~NestingGuard() { --level; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& level;
};
