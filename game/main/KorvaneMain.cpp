// korvane's entry point: chooses the real platform backend and runs the application shell.
#include <cstdio>

int main() {
    std::fprintf(stderr, "korvane: the application shell is not built yet\n");
    return 1;
}
