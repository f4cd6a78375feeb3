// One line per thin table class: a class that fixes its base's constructor arguments and adds nothing.
#pragma once

#define KV_TABLE_CLASS(Class, Base, ...)                                                                     \
    class Class : public Base {                                                                              \
    public:                                                                                                  \
        Class() : Base(__VA_ARGS__) {}                                                                       \
    };
