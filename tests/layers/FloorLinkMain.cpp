// Linked with the whole library of one floor and the floors below it: every file of that floor is taken, so a call
// it makes to a floor above leaves a symbol the link cannot find.
int main()
{
    return 0;
}
