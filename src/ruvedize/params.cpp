/*
 * Draws random group elements; the group's modulus and order must be set.
 */
#include "ruvedize/params.h"

CBigNum ZcIntegerGroupParams::RandomElement() const
{
    return g.pow_mod(CBigNum::RandomBelow(groupOrder), modulus);
}
