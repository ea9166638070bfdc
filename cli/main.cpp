// Program entry: parse the command line and dispatch the command.
int main() { return 0; }
