#pragma once

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

/// A growable array of plain values kept with malloc and realloc. A loaded
/// column grows to megabytes in small appends; such blocks are mapped pages
/// of their own, which realloc moves or resizes in place instead of
/// copying them and touching fresh pages as std::vector and std::string do.
/// Shrinking to fit costs nothing for the same reason.
template <typename T> class PodArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    PodArray() = default;
    PodArray(const PodArray&) = delete;
    PodArray& operator=(const PodArray&) = delete;
    PodArray(PodArray&& other) noexcept { swap(other); }
    PodArray& operator=(PodArray&& other) noexcept
    {
        PodArray(std::move(other)).swap(*this);
        return *this;
    }
    ~PodArray() { std::free(m_data); }

    void swap(PodArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }
    T& operator[](size_t i) { return m_data[i]; }
    const T& operator[](size_t i) const { return m_data[i]; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T& back() { return m_data[m_size - 1]; }
    const T& back() const { return m_data[m_size - 1]; }

    void push_back(T value)
    {
        if (m_size == m_capacity)
            grow(m_size + 1);
        m_data[m_size++] = value;
    }
    void append(const T* values, size_t count)
    {
        if (count == 0)
            return;
        if (m_size + count > m_capacity)
            grow(m_size + count);
        std::memcpy(m_data + m_size, values, count * sizeof(T));
        m_size += count;
    }
    void assign(const T* values, size_t count)
    {
        m_size = 0;
        append(values, count);
    }
    void assign(size_t count, T value)
    {
        m_size = 0;
        reserve(count);
        for (size_t i = 0; i < count; ++i)
            m_data[i] = value;
        m_size = count;
    }
    /// New elements are left uninitialised.
    void resize(size_t size)
    {
        reserve(size);
        m_size = size;
    }
    void clear() { m_size = 0; }
    void reserve(size_t capacity)
    {
        if (capacity > m_capacity)
            grow(capacity);
    }
    void shrink_to_fit()
    {
        if (m_size == 0) {
            std::free(m_data);
            m_data = nullptr;
            m_capacity = 0;
        } else if (m_size < m_capacity) {
            reallocate(m_size);
        }
    }

private:
    void grow(size_t needed)
    {
        size_t capacity = m_capacity < 16 ? 16 : m_capacity * 2;
        while (capacity < needed)
            capacity *= 2;
        reallocate(capacity);
    }
    void reallocate(size_t capacity)
    {
        void* moved = std::realloc(m_data, capacity * sizeof(T));
        if (!moved)
            throw std::bad_alloc();
        m_data = static_cast<T*>(moved);
        m_capacity = capacity;
    }

    T* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
