// A stand-in for the start-at-log-in link of the GUI utilities, for the
// options model's tests: the link "exists" while the flag is set, and
// setting it fails while the refusing flag is set.
#ifndef QUORVELLA_TEST_QT_AUTOSTARTSTANDIN_H
#define QUORVELLA_TEST_QT_AUTOSTARTSTANDIN_H

extern bool fAutostartStandInEnabled;
extern bool fAutostartStandInRefuses;

#endif  // QUORVELLA_TEST_QT_AUTOSTARTSTANDIN_H
