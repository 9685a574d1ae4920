// A whole number changed one step at a time by "-" and "+", kept within optional bounds.
// No typing, no repeat while held: each press is exactly one step.

export interface NumberStepperProps {
  number: number;
  setNumber: (number: number) => void;
  minValue?: number;
  maxValue?: number;
  /** Names the number for assistive technology (the delay's title). */
  labelledBy?: string;
  /** What each button does, for assistive technology (the drawn "-" and "+" say only how). */
  lowerLabel?: string;
  raiseLabel?: string;
}

export function NumberStepper({ number, setNumber, minValue, maxValue, labelledBy, lowerLabel, raiseLabel }: NumberStepperProps) {
  // A number already below its bound may still move back towards it, one step at a time. One
  // above its upper bound comes back to it at once: it may lie anywhere up to what a JSON number
  // holds, where one step at a time could take for ever, and past 2^53 a step of one is lost.
  const lower = () => {
    if (maxValue !== undefined && number > maxValue) setNumber(maxValue);
    else if (minValue === undefined || number > minValue) setNumber(number - 1);
  };
  const raise = () => {
    if (maxValue === undefined || number < maxValue) setNumber(number + 1);
  };
  return (
    <div className="input-container" role="group" aria-labelledby={labelledBy}>
      <button type="button" className="input-left" aria-label={lowerLabel} onClick={lower}>
        -
      </button>
      <div className="input-center">
        <span className="input-number" aria-live="polite">
          {number}
        </span>
      </div>
      <button type="button" className="input-right" aria-label={raiseLabel} onClick={raise}>
        +
      </button>
    </div>
  );
}
