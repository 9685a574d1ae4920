// The native side's seven commands: each one's arguments, by their names in the native argument
// lists, and the check of its answer on success. A failure answers a text (or the dispatcher's own
// error).

type Check<T> = (value: unknown) => value is T;

/** A command: its arguments (a type only) and the check of its answer. */
interface Command<Args, Result> {
  readonly isAnswer: Check<Result>;
  readonly args?: Args;
}

function command<Args extends object>() {
  return <Result>(isAnswer: Check<Result>): Command<Args, Result> => ({ isAnswer });
}

const isText = (value: unknown): value is string => typeof value === 'string';
const isTextList = (value: unknown): value is string[] => Array.isArray(value) && value.every(isText);
/** For the commands whose answer the page does not use. */
const isAny = (_value: unknown): _value is unknown => true;

type NoArgs = Record<string, never>;

export const COMMANDS = {
  get_logo: command<{ logo: string }>()(isText),
  get_carrousel: command<{ images: string[] }>()(isTextList),
  delete_carrousel: command<{ image: string }>()(isAny),
  select_and_save_image: command<NoArgs>()(isText),
  test_ticket: command<{ data: string[] }>()(isAny),
  test_tpe: command<{ urlNepting: string; merchantCode: string; ipTpe: string }>()(isText),
  quit: command<NoArgs>()(isAny),
};

export type Commands = typeof COMMANDS;

export type CommandName = keyof Commands;

type ArgsOf<N extends CommandName> = NonNullable<Commands[N]['args']>;

/**
 * What the page passes: every argument named, each value of its type or undefined (a page value
 * the record lacked). An undefined value is not sent, and the native side answers its argument
 * error as for any call it cannot run.
 */
export type CommandArgs<N extends CommandName> = { [A in keyof ArgsOf<N>]: ArgsOf<N>[A] | undefined };

export type CommandResult<N extends CommandName> = Commands[N] extends Command<unknown, infer Result> ? Result : never;

/** Whether `CommandArgs<N>` may be left out: the command takes no arguments. */
export type TakesNoArgs<N extends CommandName> = NoArgs extends ArgsOf<N> ? true : false;
