/* The floor of the race of whole processes: a program that starts and ends. */
int main(void) { return 0; }
