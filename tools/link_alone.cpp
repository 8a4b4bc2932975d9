// Linked with one library whole and only the libraries it links to: a symbol
// that library takes from a layer above it fails the link.
int main()
{
	return 0;
}
