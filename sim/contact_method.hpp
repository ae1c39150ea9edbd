#pragma once

// The two ways the contact pass can find its pairs. They give the same pairs, in the same order,
// and the same ball centres; `brute` is the plain double loop kept as the reference.
enum class ContactMethod { brute, fast };
