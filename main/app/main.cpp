// Orvex: watches a folder and encrypts what arrives in it.
#include "app/orvexapp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    orvex::OrvexApp orvex;
    return orvex.run();
}
