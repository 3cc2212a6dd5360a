// The annotations of clang's thread-safety analysis (-Wthread-safety): which
// lock guards a variable, which locks a function needs or takes. Under other
// compilers they are empty.
#ifndef QUORVELLA_SUPPORT_THREADSAFETY_H
#define QUORVELLA_SUPPORT_THREADSAFETY_H

#if defined(__clang__)
#define THREAD_ANNOTATION(x) __attribute__((x))
#else
#define THREAD_ANNOTATION(x)
#endif

// On a class: its objects are locks ("mutex" in the compiler's messages).
#define CAPABILITY(name) THREAD_ANNOTATION(capability(name))
// On a class: an object that holds a lock for its lifetime.
#define SCOPED_CAPABILITY THREAD_ANNOTATION(scoped_lockable)

// On a variable: read and written only with the lock held.
#define GUARDED_BY(lock) THREAD_ANNOTATION(guarded_by(lock))
// On a pointer: what it points to is read and written only with the lock held.
#define PT_GUARDED_BY(lock) THREAD_ANNOTATION(pt_guarded_by(lock))

// On a function: its callers hold these locks.
#define REQUIRES(...) THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
// On a function: its callers do not hold these locks (it takes them itself).
#define EXCLUDES(...) THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// On a function: it takes these locks and returns holding them.
#define ACQUIRE(...) THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
// On a function: it releases these locks, held on entry.
#define RELEASE(...) THREAD_ANNOTATION(release_capability(__VA_ARGS__))
// On a function returning bool: it holds the locks afterwards when it
// returned the given value.
#define TRY_ACQUIRE(...) THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
// On a function: it stops the program unless the calling thread holds the lock.
#define ASSERT_CAPABILITY(lock) THREAD_ANNOTATION(assert_capability(lock))
// On a function: it returns a reference to this lock.
#define RETURN_CAPABILITY(lock) THREAD_ANNOTATION(lock_returned(lock))
// On a function: its body is not analysed (its annotations still bind its callers).
#define NO_THREAD_SAFETY_ANALYSIS THREAD_ANNOTATION(no_thread_safety_analysis)

#endif  // QUORVELLA_SUPPORT_THREADSAFETY_H
