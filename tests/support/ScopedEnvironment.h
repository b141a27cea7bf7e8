#pragma once

#include <QByteArray>
#include <QtGlobal>

// Sets (or, with unset, removes) one environment variable for the life of the object and
// puts back what the process had before, whatever happens in between.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value, bool unset = false)
        : name_(name), wasSet_(qEnvironmentVariableIsSet(name)), was_(qgetenv(name)) {
        unset ? qunsetenv(name) : qputenv(name, value);
    }
    ~ScopedEnvironment() { wasSet_ ? qputenv(name_, was_) : qunsetenv(name_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name_;
    const bool wasSet_;
    const QByteArray was_;
};
