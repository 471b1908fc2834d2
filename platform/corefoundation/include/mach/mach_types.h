// Mach port and return types.
#pragma once

#include <stdint.h>

// Names the Mach handles and result codes; ports, tasks and semaphores are all the same unsigned
// int, so the compiler cannot catch one passed for another.
typedef unsigned int natural_t;
typedef int integer_t;
typedef natural_t mach_port_t;
typedef mach_port_t mach_port_name_t;
typedef mach_port_t task_t;
typedef mach_port_t task_port_t;
typedef mach_port_t semaphore_t;
typedef int kern_return_t;
typedef int sync_policy_t;
typedef unsigned int boolean_t;

#define MACH_PORT_NULL ((mach_port_t)0)

// Success is zero, so a result used directly as a condition is true on failure.
#define KERN_SUCCESS 0
#define KERN_INVALID_ADDRESS 1
#define KERN_INVALID_ARGUMENT 4
#define KERN_FAILURE 5
#define KERN_RESOURCE_SHORTAGE 6
#define KERN_ABORTED 14
#define KERN_INVALID_NAME 15
#define KERN_INVALID_RIGHT 17
#define KERN_OPERATION_TIMED_OUT 49

#define SYNC_POLICY_FIFO 0x0
#define SYNC_POLICY_LIFO 0x3
