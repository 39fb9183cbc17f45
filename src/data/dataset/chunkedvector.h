#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace velto {

// A growable array kept in fixed blocks: growing never copies what is stored and never
// needs twice the memory for a moment, which matters for 100,000-row datasets.
template <typename T, int Shift = 12>
class ChunkedVector
{
public:
    static constexpr std::size_t BlockSize = std::size_t(1) << Shift;

    void push_back(const T &value)
    {
        if ((m_size & (BlockSize - 1)) == 0 && (m_size >> Shift) == m_blocks.size())
            m_blocks.push_back(std::make_unique<T[]>(BlockSize));
        (*this)[m_size++] = value;
    }
    T &operator[](std::size_t i) { return m_blocks[i >> Shift][i & (BlockSize - 1)]; }
    const T &operator[](std::size_t i) const { return m_blocks[i >> Shift][i & (BlockSize - 1)]; }
    std::size_t size() const { return m_size; }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }
    std::size_t memoryBytes() const { return m_blocks.size() * BlockSize * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace velto
