#include <cstdio>

int main() {
    std::puts(" Thank you for using QUELVOR.");
    return 0;
}
