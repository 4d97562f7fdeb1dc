// Does nothing: the memory and start-up floor of a program built like
// mapgen and mapdump.
int main() { return 0; }
