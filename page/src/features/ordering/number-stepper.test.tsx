import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { NumberStepper } from './number-stepper';

describe('NumberStepper', () => {
  // [number shown, lower bound, upper bound, button, number handed over or null for no call]
  const cases: [number, number | undefined, number | undefined, '-' | '+', number | null][] = [
    [15, 15, undefined, '-', null],
    [15, 15, undefined, '+', 16],
    [16, 15, undefined, '-', 15],
    [30, 60, undefined, '-', null],
    [30, 60, undefined, '+', 31],
    [120, 60, undefined, '+', 121],
    [0, undefined, undefined, '-', -1],
    [10, undefined, 10, '+', null],
    [10, undefined, 10, '-', 9],
    [12, undefined, 10, '+', null],
    [12, undefined, 10, '-', 10],
    [3600, 60, 3600, '+', null],
    [3600, 60, 3600, '-', 3599],
    // What a JSON round trip makes of 2^64 - 1: a step of one would not move it.
    [18446744073709552000, 60, 3600, '-', 3600],
    [18446744073709552000, 60, 3600, '+', null],
  ];
  it.each(cases)('shows %i (bounds %s..%s): "%s" hands over %s', async (number, minValue, maxValue, button, expected) => {
    const setNumber = vi.fn();
    render(<NumberStepper number={number} setNumber={setNumber} minValue={minValue} maxValue={maxValue} lowerLabel="Diminuer le délai" raiseLabel="Augmenter le délai" />);
    expect(screen.getByText(String(number))).toBeInTheDocument();
    // Drawn as "-" and "+", named by what they do.
    expect(screen.getByText(button)).toBeInTheDocument();
    await userEvent.click(screen.getByRole('button', { name: button === '-' ? 'Diminuer le délai' : 'Augmenter le délai' }));
    if (expected === null) expect(setNumber).not.toHaveBeenCalled();
    else expect(setNumber.mock.calls).toEqual([[expected]]);
  });
});
