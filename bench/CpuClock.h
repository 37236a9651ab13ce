// The processor time of the calling thread, so that benchmark figures do not
// count the time other processes of a busy machine take.
#pragma once

// Seconds of processor time the calling thread has used so far.
double ThreadSeconds();
