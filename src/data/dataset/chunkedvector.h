#pragma once

#include <cstddef>
#include <vector>

namespace velto {

// A growable array kept in fixed blocks: growing never copies what is stored and never
// needs twice the memory for a moment, which matters for 100,000-row datasets. The first
// block grows from small, so the many one-row datasets stay small too.
template <typename T, int Shift = 12>
class ChunkedVector
{
public:
    static constexpr std::size_t BlockSize = std::size_t(1) << Shift;

    void push_back(const T &value)
    {
        if (m_blocks.empty() || m_blocks.back().size() == BlockSize) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(m_blocks.size() == 1 ? 8 : BlockSize);
        }
        m_blocks.back().push_back(value);
        ++m_size;
    }
    T &operator[](std::size_t i) { return m_blocks[i >> Shift][i & (BlockSize - 1)]; }
    const T &operator[](std::size_t i) const { return m_blocks[i >> Shift][i & (BlockSize - 1)]; }
    std::size_t size() const { return m_size; }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }
    // Empty, the first block's room kept for what comes next when it holds no more than
    // `keep` values (a large one is let go rather than held by an empty array).
    void clearKeepingFirstBlock(std::size_t keep)
    {
        if (m_blocks.empty() || m_blocks.front().capacity() > keep) {
            clear();
            return;
        }
        m_blocks.resize(1);
        m_blocks.front().clear();
        m_size = 0;
    }
    std::size_t memoryBytes() const
    {
        std::size_t n = m_blocks.capacity() * sizeof(std::vector<T>);
        for (const auto &b : m_blocks)
            n += b.capacity() * sizeof(T);
        return n;
    }

private:
    std::vector<std::vector<T>> m_blocks;
    std::size_t m_size = 0;
};

} // namespace velto
