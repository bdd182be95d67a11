#pragma once

// The entry of an executable that holds several test programs (tq_add_test):
// it runs the program named by the name it was started under, or by its
// first argument. Included by a generated file that first defines
// TQ_TEST_PROGRAMS(X) as X(tst_a) X(tst_b) ...

#include "data/PasswordHash.h"

#include <cstdio>
#include <cstring>
#include <string>

// Each program's main(), renamed in its library (main has no C++ mangling).
#define TQ_DECLARE_PROGRAM(name) extern "C" int tq_test_main_##name(int argc, char** argv);
TQ_TEST_PROGRAMS(TQ_DECLARE_PROGRAM)

namespace {

struct Program
{
    const char* name;
    int (*run)(int argc, char** argv);
};

#define TQ_PROGRAM_ENTRY(name) {#name, &tq_test_main_##name},
const Program kPrograms[] = {TQ_TEST_PROGRAMS(TQ_PROGRAM_ENTRY)};

const char* baseName(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Each program sees itself started under its own name, as a program of its
// own would be (Qt takes the application's name from it).
int runAs(const Program& program, int argc, char** argv)
{
    const std::string folder(argv[0], size_t(baseName(argv[0]) - argv[0]));
    static std::string self;
    self = folder + program.name;
    argv[0] = self.data();
    return program.run(argc, argv);
}

} // namespace

int main(int argc, char** argv)
{
    // The programs make and check hundreds of passwords; what they test is
    // the same at the least cost.
    UseCheapPasswordHashesForTests();
    for (const Program& program : kPrograms) {
        if (std::strcmp(baseName(argv[0]), program.name) == 0)
            return runAs(program, argc, argv);
    }
    if (argc > 1) {
        for (const Program& program : kPrograms) {
            if (std::strcmp(argv[1], program.name) == 0) {
                argv[1] = argv[0];
                return runAs(program, argc - 1, argv + 1);
            }
        }
    }
    std::fprintf(stderr, "usage: %s <test program> [Qt Test options]\ntest programs:", argv[0]);
    for (const Program& program : kPrograms)
        std::fprintf(stderr, " %s", program.name);
    std::fprintf(stderr, "\n");
    return 2;
}
