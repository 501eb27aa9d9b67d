/*
 * Hands the command line to run, which does not return.
 */
#include "app.h"

int main(int argc, char** argv) { plotloom::gtk::run(argc, argv); }
