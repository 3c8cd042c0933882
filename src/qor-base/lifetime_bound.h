// QOR_LIFETIME_BOUND marks a parameter that the function's result views, or,
// written after a member function's parameter list, the object it views:
// whoever holds the result must keep that argument alive. Clang checks it
// and warns where a result outlives its source, a temporary string say;
// other compilers ignore the mark, and for them it stays a stated contract.
#ifndef QOR_BASE_LIFETIME_BOUND_H_
#define QOR_BASE_LIFETIME_BOUND_H_

#if defined(__clang__) && defined(__has_cpp_attribute)
#if __has_cpp_attribute(clang::lifetimebound)
#define QOR_LIFETIME_BOUND [[clang::lifetimebound]]
#endif
#endif

#ifndef QOR_LIFETIME_BOUND
#define QOR_LIFETIME_BOUND
#endif

#endif  // QOR_BASE_LIFETIME_BOUND_H_
