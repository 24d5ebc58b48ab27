#!/usr/bin/perl
# Starts a program for bench/compare-oneko.sh under a child subreaper, so that
# every process the program starts comes back here when it ends, even those it
# leaves to the system (kibbo's sound players). Start reading at the loop below.
#
# Usage: launch.pl OUT COMMAND...
# Writes the program's pid to OUT.pid at once. Once the program and all that it
# started have ended (or 10 s after the program ended), writes to OUT
# "children_us others_us": the CPU time of the children that the program reaped
# itself (in clock ticks: the kernel keeps no finer count of them) and that of
# the others, read from each as it ends (a process keeps its count until reaped).
use strict;
use warnings;
use POSIX ();

my ($out, @command) = @ARGV;
die "usage: launch.pl OUT COMMAND...\n" unless @command;
# prctl(PR_SET_CHILD_SUBREAPER, 1), by its x86-64 numbers
syscall(157, 36, 1, 0, 0, 0) == 0 or die "launch.pl: cannot become a child subreaper: $!\n";
my $program = fork() // die "launch.pl: fork: $!\n";
if ($program == 0) {
  exec { $command[0] } @command;
  die "launch.pl: cannot start $command[0]: $!\n";
}
open(my $pidfile, '>', "$out.pid") or die "launch.pl: $out.pid: $!\n";
print $pidfile "$program\n";
close $pidfile;
$SIG{TERM} = sub { kill 'TERM', $program };
my $hz = POSIX::sysconf(POSIX::_SC_CLK_TCK());

sub slurp {
  open(my $f, '<', $_[0]) or return undef;
  return scalar <$f>;
}

my ($children_us, $others_us, $deadline) = (0, 0);
while (1) {
  my @kids = map { split ' ', (slurp($_) // '') } glob "/proc/$$/task/*/children";
  last unless @kids;
  for my $pid (@kids) {
    my $stat = slurp("/proc/$pid/stat") // next;
    $stat =~ s/^.*\) //;
    my @field = split ' ', $stat;  # from the state (the third field) on
    next unless $field[0] eq 'Z';
    if ($pid == $program) {
      $children_us = ($field[13] + $field[14]) * 1e6 / $hz;  # cutime, cstime
      $deadline = time + 10;
    } else {
      my ($ns) = split ' ', (slurp("/proc/$pid/schedstat") // '0');
      $others_us += $ns / 1000;
    }
    waitpid($pid, 0);
  }
  last if defined $deadline && time > $deadline;
  select(undef, undef, undef, 0.1);
}
open(my $result, '>', $out) or die "launch.pl: $out: $!\n";
printf $result "%d %d\n", $children_us, $others_us;
close $result;
