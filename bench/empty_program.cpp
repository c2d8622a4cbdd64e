// The yardstick of bench_command_line: a C++ program that does nothing.
int main() {
    return 0;
}
