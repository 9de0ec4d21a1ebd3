// Entry point of the game program; the shell takes over from here.
int main(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    return 0;
}
