// Dispatch queues, function-pointer forms.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Declares work queues that take a plain function and a context pointer; dispatch_async_f does not
// wait for the work, while dispatch_sync_f returns after it has run. The context must stay valid
// until the work has finished with it.
typedef struct dispatch_queue_s* dispatch_queue_t;
typedef struct dispatch_queue_attr_s* dispatch_queue_attr_t;
typedef void (*dispatch_function_t)(void* context);
typedef uint64_t dispatch_time_t;

#define DISPATCH_QUEUE_SERIAL ((dispatch_queue_attr_t)0)
#define DISPATCH_QUEUE_PRIORITY_HIGH 2
#define DISPATCH_QUEUE_PRIORITY_DEFAULT 0
#define DISPATCH_QUEUE_PRIORITY_LOW (-2)
#define DISPATCH_QUEUE_PRIORITY_BACKGROUND (-32768)

// dispatch_retain and dispatch_release leave this queue alone, so callers need not balance them.
dispatch_queue_t dispatch_get_global_queue(long identifier, unsigned long flags);
dispatch_queue_t dispatch_queue_create(const char* label, dispatch_queue_attr_t attr);
void dispatch_async_f(dispatch_queue_t queue, void* context, dispatch_function_t work);
void dispatch_sync_f(dispatch_queue_t queue, void* context, dispatch_function_t work);
void dispatch_retain(void* object);
void dispatch_release(void* object);

#ifdef __cplusplus
}
#endif
