// A whole number changed one step at a time by "-" and "+", kept within optional bounds.
// No typing, no repeat while held: each press is exactly one step.

export interface NumberStepperProps {
  number: number;
  setNumber: (number: number) => void;
  minValue?: number;
  maxValue?: number;
  /** Names the number for assistive technology (the delay's title). */
  labelledBy?: string;
}

export function NumberStepper({ number, setNumber, minValue, maxValue, labelledBy }: NumberStepperProps) {
  // A number already outside a bound may still move back towards it.
  const lower = () => {
    if (minValue === undefined || number > minValue) setNumber(number - 1);
  };
  const raise = () => {
    if (maxValue === undefined || number < maxValue) setNumber(number + 1);
  };
  return (
    <div className="input-container" role="group" aria-labelledby={labelledBy}>
      <button type="button" className="input-left" onClick={lower}>
        -
      </button>
      <div className="input-center">
        <span className="input-number" aria-live="polite">
          {number}
        </span>
      </div>
      <button type="button" className="input-right" onClick={raise}>
        +
      </button>
    </div>
  );
}
