// Mach tasks, ports and semaphores.
#pragma once

#include <mach/mach_types.h>
#include <mach/mach_time.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares the Mach calls for counting semaphores and port names, which report failure through
// kern_return_t.
typedef struct {
    unsigned int tv_sec;
    int tv_nsec;
} mach_timespec_t;

mach_port_t mach_task_self(void);
kern_return_t mach_port_deallocate(task_t task, mach_port_name_t name);

kern_return_t semaphore_create(task_t task, semaphore_t* semaphore, int policy, int value);
kern_return_t semaphore_destroy(task_t task, semaphore_t semaphore);
kern_return_t semaphore_signal(semaphore_t semaphore);
kern_return_t semaphore_wait(semaphore_t semaphore);
// wait_time is a duration, not a deadline: {1, 500000000} waits up to 1.5 seconds, then yields
// KERN_OPERATION_TIMED_OUT.
kern_return_t semaphore_timedwait(semaphore_t semaphore, mach_timespec_t wait_time);

#ifdef __cplusplus
}
#endif
