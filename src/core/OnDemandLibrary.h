#pragma once

/// A shared library loaded the first time the program calls one of its
/// functions, not when the program starts. Libraries that only some uses
/// need (a server's client library, the .xlsx writer) and that bring many
/// libraries of their own would otherwise be loaded, and relocated, on
/// every start.
///
/// The program calls them as always, through their headers; a file per
/// library defines those functions with TQ_ON_DEMAND, each forwarding to
/// the library's own, looked up once. When the library cannot be loaded the
/// function answers its fallback (a failure the caller already handles)
/// and a warning names the library.
class OnDemandLibrary
{
public:
    /// @p soname: the name the library is loaded by ("libpq.so.5").
    explicit OnDemandLibrary(const char* soname) : m_soname(soname) {}

    /// The library's function @p name, loading the library on first use;
    /// null when the library or the function is missing.
    void* symbol(const char* name);

private:
    const char* m_soname;
    void* m_handle = nullptr;
    bool m_tried = false;
};

/// Defines the library's function Name (Ret Name Params) as a call of its
/// own with Args, or Fallback when it cannot be reached. Library is an
/// expression giving the OnDemandLibrary.
#define TQ_ON_DEMAND(Library, Ret, Name, Params, Args, Fallback)                                             \
    extern "C" Ret Name Params                                                                               \
    {                                                                                                        \
        static const auto call = reinterpret_cast<decltype(&Name)>((Library).symbol(#Name));                 \
        return call ? call Args : Fallback;                                                                  \
    }

/// The same for a function that returns nothing.
#define TQ_ON_DEMAND_VOID(Library, Name, Params, Args)                                                       \
    extern "C" void Name Params                                                                              \
    {                                                                                                        \
        static const auto call = reinterpret_cast<decltype(&Name)>((Library).symbol(#Name));                 \
        if (call)                                                                                            \
            call Args;                                                                                       \
    }
