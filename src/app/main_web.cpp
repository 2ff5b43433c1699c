// The web build's entry: the page is always the game client.
extern "C" int zibble_client_main(int argc, char** argv);

int main(int argc, char** argv) {
    return zibble_client_main(argc, argv);
}
