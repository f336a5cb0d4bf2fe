/*
 * Passes the command line to run_pic_tool and returns its exit status.
 */
#include "pic_tool.h"

int main(int argc, char** argv) {
    return run_pic_tool(argc, argv);
}
