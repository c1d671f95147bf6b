// Picture pack generator entry point (being written).
int main() { return 1; }
