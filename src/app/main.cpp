#include "app/ZandrelApp.h"

int main()
{
    // The program reads no command line: everything comes from the game's own files.
    CZandrelApp app;
    return app.Run();
}
