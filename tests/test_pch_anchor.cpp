// The program that owns the tests' precompiled headers; it is never run.
int main() { return 0; }
