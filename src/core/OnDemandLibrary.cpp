#include "core/OnDemandLibrary.h"

#include <QMutex>
#include <QtGlobal>

#include <dlfcn.h>

void* OnDemandLibrary::symbol(const char* name)
{
    // The first call may come from any thread (a read in the background).
    static QMutex mutex;
    {
        QMutexLocker lock(&mutex);
        if (!m_tried) {
            m_tried = true;
            m_handle = dlopen(m_soname, RTLD_NOW | RTLD_LOCAL);
            if (!m_handle)
                qWarning("%s cannot be loaded: %s", m_soname, dlerror());
        }
    }
    return m_handle ? dlsym(m_handle, name) : nullptr;
}
