#pragma once

/**
 * Sets the process up, once, at the very start of main(), before the application object and any
 * thread exist: its heap, its graphics integration and its threads' event loops (each step is
 * explained where it is made, in processtuning.cpp). The benchmarks call it too, so that they
 * measure the process the program runs.
 */
void tuneProcess();
